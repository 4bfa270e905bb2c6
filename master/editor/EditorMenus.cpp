// The settings menu under the gear button and the translation check menu under CHECK. Both open
// asynchronously; a result that arrives after the window closed is dropped.
#include "master/PluginEditor.h"

#include "master/PluginProcessor.h"

juce::PopupMenu PellixAudioProcessorEditor::createSettingsMenu() const
{
    const auto& p = audioProcessor;

    // The items are the parameters' own choices.
    juce::PopupMenu loudness;
    const auto loudnessTexts = solmere::master::parameterRow (&solmere::master::Parameters::loudnessTarget).info.choices();
    for (int i = 0; i < loudnessTexts.size(); ++i)
        loudness.addItem (loudnessTargetItem + i, loudnessTexts[i], true, p.getLoudnessTargetChoice() == i);

    juce::PopupMenu oversampling;
    const auto oversamplingTexts = solmere::master::parameterRow (&solmere::master::Parameters::oversampling).info.choices();
    for (int i = 0; i < oversamplingTexts.size(); ++i)
        oversampling.addItem (oversamplingItem + i, oversamplingTexts[i], true, p.getOversamplingChoice() == i);

    const bool capturing = p.isReferenceCaptureActive();
    juce::PopupMenu menu;
    menu.addSubMenu ("Loudness Target", loudness);
    menu.addSubMenu ("Oversampling Quality", oversampling);
    menu.addItem (truePeakItem, "True-Peak Limiting", true, p.isTruePeakEnabled());
    menu.addItem (transientProtectionItem, "Transient Protection", true, p.isPunchLockEnabled());
    menu.addSeparator();
    menu.addItem (captureReferenceItem, capturing ? "Capturing Reference..." : "Capture Reference (8 seconds)", ! capturing);
    menu.addItem (clearReferenceItem, "Clear Reference", p.hasReferenceProfile());
    menu.addItem (masterReportItem, "Master Report");
    menu.addItem (relearnItem, "Relearn Master");
    menu.addSeparator();
    menu.addItem (resetLoudnessItem, "Reset Loudness Meter");
    return menu;
}

juce::PopupMenu PellixAudioProcessorEditor::createTranslationMenu() const
{
    juce::PopupMenu menu;
    const auto texts = solmere::master::parameterRow (&solmere::master::Parameters::translationMode).info.choices();
    for (int i = 0; i < texts.size(); ++i)
        menu.addItem (translationItem + i, texts[i], true, audioProcessor.getTranslationMode() == i);
    return menu;
}

// The menus are drawn in the window's own look (a pop-up takes the default look otherwise).
void PellixAudioProcessorEditor::showSettingsMenu()
{
    auto menu = createSettingsMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                        [editor = juce::Component::SafePointer<PellixAudioProcessorEditor> (this)] (int id) {
                            if (editor != nullptr)
                                editor->handleSettingsMenuResult (id);
                        });
}

void PellixAudioProcessorEditor::showTranslationMenu()
{
    auto menu = createTranslationMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&checkButton),
                        [editor = juce::Component::SafePointer<PellixAudioProcessorEditor> (this)] (int id) {
                            if (editor != nullptr)
                                editor->handleTranslationMenuResult (id);
                        });
}

void PellixAudioProcessorEditor::handleSettingsMenuResult (int itemId)
{
    if (itemId == 0)
        return;
    // Reading the report or restarting the loudness measurement changes nothing that undo could
    // restore; a snapshot for them would only throw away the last real change's undo step.
    if (itemId != masterReportItem && itemId != resetLoudnessItem)
        captureUndoState();

    auto& p = audioProcessor;
    if (itemId >= loudnessTargetItem && itemId < loudnessTargetItem + 4)
        p.setLoudnessTargetFromEditor (itemId - loudnessTargetItem);
    else if (itemId >= oversamplingItem && itemId < oversamplingItem + 4)
        p.setOversamplingFromEditor (itemId - oversamplingItem);
    else if (itemId == truePeakItem)
        p.setTruePeakEnabledFromEditor (! p.isTruePeakEnabled());
    else if (itemId == transientProtectionItem)
        p.setPunchLockEnabledFromEditor (! p.isPunchLockEnabled());
    else if (itemId == captureReferenceItem)
        p.startReferenceCaptureFromEditor();
    else if (itemId == clearReferenceItem)
        p.clearReferenceProfileFromEditor();
    else if (itemId == masterReportItem)
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::NoIcon)
                                          .withTitle ("Master Report")
                                          .withMessage (p.getMasterReport())
                                          .withButton ("DONE")
                                          .withAssociatedComponent (this),
                                      nullptr);
    else if (itemId == relearnItem)
    {
        // Learning again from scratch: the bands and controls of unlocked sections are given back.
        p.setCorrectionHoldFromEditor (false);
        p.setCorrectionModeFromEditor (0);
        p.setCorrectEnabledFromEditor (true);
        p.clearManualOverridesForEnabledSections();
        p.beginLearnPassageFromEditor();
        showCorrectionMode (false, true, false);
    }
    else if (itemId == resetLoudnessItem)
        p.resetLoudnessMeasurement();
}

void PellixAudioProcessorEditor::handleTranslationMenuResult (int itemId)
{
    if (itemId < translationItem || itemId > translationItem + 3)
        return;
    captureUndoState();
    audioProcessor.setTranslationModeFromEditor (itemId - translationItem);
}
