/* CPU of LV2 plug-in chains on the same music: every plug-in's run() is timed in thread CPU time.
 *
 *   lv2_chain_cpu RAW_F32_STEREO RATE ROUNDS BLOCK CHAIN... -- CHAIN...
 *
 * RAW_F32_STEREO is interleaved 32-bit float stereo at RATE. A chain is a list of plug-in URIs, each
 * optionally followed by symbol=value settings of its control inputs (other controls keep their
 * defaults); chains are separated by "--". Every round runs the whole file through each chain in
 * turn (blocks of BLOCK frames, each plug-in's output feeding the next), so the chains share the
 * machine's conditions; each plug-in is instantiated once and keeps running across rounds. Prints per
 * round and plug-in the CPU seconds of its run() calls, then per chain the median over the rounds.
 * The host's own work (copies, timing) is outside the timed calls. */
#define _GNU_SOURCE
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Size of the stages array: each plug-in URI on the command line, in any chain, takes one stage. */
#define MAX_PLUGINS 16
/* Capacity of the URI table behind mapUri; once it is full, any new URI maps to 0. */
#define MAX_URIS 1024
/* Bytes of each atom port buffer; the same figure is announced to plug-ins as the sequence size
   option. */
#define ATOM_CAPACITY 65536

/* URI table shared by map and unmap: a URI's URID is its index plus one, so 0 stays free as LV2's
   "no URID" value. */
static char* uris[MAX_URIS];
static int numUris = 0;

/* A linear search means mapping the same URI twice returns the same URID, and a new URI is copied
   and appended. Example: the first URI mapped gets 1, the second gets 2. */
static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    (void) handle;
    for (int i = 0; i < numUris; ++i)
        if (strcmp (uris[i], uri) == 0)
            return (LV2_URID) (i + 1);
    if (numUris == MAX_URIS)
        return 0;
    uris[numUris] = strdup (uri);
    return (LV2_URID) ++numUris;
}

/* Inverse of mapUri: URID n gives the string stored at index n - 1; 0 or any URID not yet handed
   out gives NULL. */
static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    (void) handle;
    return urid >= 1 && (int) urid <= numUris ? uris[urid - 1] : NULL;
}

/* Paths pass through unchanged in both directions; each call returns a new heap copy of the path. */
static char* abstractPath (LV2_State_Map_Path_Handle handle, const char* path) { (void) handle; return strdup (path); }
static char* absolutePath (LV2_State_Map_Path_Handle handle, const char* path) { (void) handle; return strdup (path); }

/* An instance and its worker interface. The address of this struct is the handle given to
   scheduleWork and respond, so work requests reach the right instance. */
typedef struct
{
    LilvInstance* instance;
    /* NULL when the plug-in offers no worker extension. */
    const LV2_Worker_Interface* worker;
} Plugin;

/* Work is done at once, on the calling thread (nothing here needs it off the audio thread). */
static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    /* Hands the output of the plug-in's work() straight to its work_response() within the same
       call. A plug-in without work_response gets success. */
    Plugin* p = (Plugin*) handle;
    return p->worker != NULL && p->worker->work_response != NULL
               ? p->worker->work_response (lilv_instance_get_handle (p->instance), size, data)
               : LV2_WORKER_SUCCESS;
}

/* Runs the plug-in's work() synchronously. When a plug-in schedules work from run(), that work
   falls inside the timed call and counts toward its run() CPU time. */
static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    Plugin* p = (Plugin*) handle;
    /* With no worker interface the request is refused, so the plug-in sees scheduling fail. */
    if (p->worker == NULL || p->worker->work == NULL)
        return LV2_WORKER_ERR_UNKNOWN;
    return p->worker->work (lilv_instance_get_handle (p->instance), respond, p, size, data);
}

/* CPU time of the calling thread only, so time spent descheduled or on other threads isn't
   counted. */
static double threadSeconds (void)
{
    struct timespec t;
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

static int compareDoubles (const void* a, const void* b)
{
    const double x = *(const double*) a, y = *(const double*) b;
    /* x > y evaluates to 1 or 0, so qsort gets -1, 0 or 1. */
    return x < y ? -1 : x > y;
}

/* One plug-in in one chain: its own stereo in/out buffers, control values, atom buffers and
   per-round CPU seconds. */
typedef struct
{
    const char* uri;
    Plugin plugin;
    /* Stereo buffers of block frames each. in is filled before each run(); out is read by the next
       stage of the same chain. */
    float* in[2];
    float* out[2];
    /* One float per port index, so a control port connects to controls[its index]. */
    float* controls;
    /* Arrays sized to the port count; only the first numAtomIns / numAtomOuts entries are used. */
    LV2_Atom_Sequence** atomIns;
    int numAtomIns;
    LV2_Atom_Sequence** atomOuts;
    int numAtomOuts;
    /* Number of "--" separators seen before this plug-in's URI. */
    int chain;
    /* rounds entries, each summed over all blocks of that round. */
    double* seconds; /* per round */
} Stage;

int main (int argc, char** argv)
{
    /* Needs at least the file, rate, rounds, block and one URI. */
    if (argc < 6)
    {
        fprintf (stderr, "usage: %s RAW_F32_STEREO RATE ROUNDS BLOCK URI [symbol=value...] [-- URI...]\n", argv[0]);
        return 2;
    }
    const char* rawPath = argv[1];
    const double rate = atof (argv[2]);
    const int rounds = atoi (argv[3]);
    const int block = atoi (argv[4]);

    FILE* f = fopen (rawPath, "rb");
    if (f == NULL)
        return 1;
    fseek (f, 0, SEEK_END);
    const long bytes = ftell (f);
    fseek (f, 0, SEEK_SET);
    /* Counts whole stereo frames only, so a trailing partial frame is ignored. Example: 1000 bytes
       give 125 frames. */
    const long frames = bytes / (long) (2 * sizeof (float));
    float* interleaved = malloc ((size_t) bytes);
    if (fread (interleaved, 1, (size_t) bytes, f) != (size_t) bytes)
        return 1;
    fclose (f);

    /* The handles are NULL because the callbacks use only the global URI table. */
    LV2_URID_Map map = { NULL, mapUri };
    LV2_URID_Unmap unmap = { NULL, unmapUri };
    LV2_State_Map_Path mapPath = { NULL, abstractPath, absolutePath };
    /* maxBlock serves as both the maximum and the nominal block length. Every run() gets exactly
       block frames, which lies within 1..block. */
    const int32_t minBlock = 1, maxBlock = block, sequenceSize = ATOM_CAPACITY;
    const float sampleRate = (float) rate;
    /* Option value types: the block lengths and sequence size are atom Ints, the sample rate an
       atom Float. */
    const LV2_URID atomInt = mapUri (NULL, LV2_ATOM__Int), atomFloat = mapUri (NULL, LV2_ATOM__Float);
    /* Passed to every plug-in; the all-zero entry at the end terminates the list. */
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, "http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), atomFloat, &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    /* Types stamped on the atom buffers before each run: inputs get an empty Sequence, outputs a
       Chunk announcing their free space. */
    const LV2_URID sequenceType = mapUri (NULL, LV2_ATOM__Sequence), chunkType = mapUri (NULL, LV2_ATOM__Chunk);

    LilvWorld* world = lilv_world_new();
    /* Loads every installed bundle, so any installed plug-in can be named by URI. */
    lilv_world_load_all (world);
    const LilvPlugins* all = lilv_world_get_all_plugins (world);
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);

    Stage stages[MAX_PLUGINS];
    int numStages = 0, chain = 0;
    /* Zero buffer for audio inputs beyond the first two; the host never writes it. */
    float* silence = calloc ((size_t) block, sizeof (float));
    /* Sink for audio outputs beyond the first two: the third output writes scratch[0], the fourth
       scratch[1], and so on alternately. Nothing reads them. */
    float* scratch[2] = { calloc ((size_t) block, sizeof (float)), calloc ((size_t) block, sizeof (float)) };

    /* Arguments from index 5 on. A URI starts a stage, "--" starts the next chain, and settings
       are skipped here because they are read while the preceding plug-in's ports are connected. */
    for (int a = 5; a < argc; ++a)
    {
        if (strcmp (argv[a], "--") == 0)
        {
            ++chain;
            continue;
        }
        /* An argument containing '=' counts as a setting unless it looks like a URI (contains
           "://" or starts with "urn:"), since URIs may contain '='. */
        if (strchr (argv[a], '=') != NULL && strstr (argv[a], "://") == NULL && strncmp (argv[a], "urn:", 4) != 0)
            continue; /* a setting, read with its plug-in */

        Stage* s = &stages[numStages++];
        memset (s, 0, sizeof (*s));
        s->uri = argv[a];
        s->chain = chain;
        /* One slot per round, zeroed so the round's run() times can be summed into it. */
        s->seconds = calloc ((size_t) rounds, sizeof (double));
        LilvNode* uri = lilv_new_uri (world, argv[a]);
        const LilvPlugin* p = lilv_plugins_get_by_uri (all, uri);
        if (p == NULL)
        {
            fprintf (stderr, "no plug-in %s\n", argv[a]);
            return 1;
        }
        LV2_Worker_Schedule schedule = { &s->plugin, scheduleWork };
        const LV2_Feature mapFeature = { LV2_URID__map, &map }, unmapFeature = { LV2_URID__unmap, &unmap };
        const LV2_Feature optionsFeature = { LV2_OPTIONS__options, options }, pathFeature = { LV2_STATE__mapPath, &mapPath };
        const LV2_Feature scheduleFeature = { LV2_WORKER__schedule, &schedule };
        /* Promises that run() only gets block sizes within the announced minimum and maximum; this
           feature carries no data. */
        const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
        /* NULL-terminated, as LV2 requires. */
        const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &pathFeature, &scheduleFeature, &boundedFeature, NULL };
        s->plugin.instance = lilv_plugin_instantiate (p, rate, features);
        if (s->plugin.instance == NULL)
        {
            fprintf (stderr, "could not instantiate %s\n", argv[a]);
            return 1;
        }
        /* NULL when the plug-in has no worker interface; scheduleWork then refuses work. */
        s->plugin.worker = lilv_instance_get_extension_data (s->plugin.instance, LV2_WORKER__interface);

        const uint32_t numPorts = lilv_plugin_get_num_ports (p);
        s->controls = calloc (numPorts, sizeof (float));
        s->atomIns = calloc (numPorts, sizeof (void*));
        s->atomOuts = calloc (numPorts, sizeof (void*));
        float* mins = calloc (numPorts, sizeof (float));
        float* maxs = calloc (numPorts, sizeof (float));
        float* defaults = calloc (numPorts, sizeof (float));
        /* lilv writes NaN for any value a port doesn't define, such as a missing default. */
        lilv_plugin_get_port_ranges_float (p, mins, maxs, defaults);
        int audioIn = 0, audioOut = 0;
        /* Each stage owns two input and two output buffers whatever its port count, so the next
           stage always has two channels to read. A mono plug-in passes its channel on the left and
           zeros on the right. */
        for (int ch = 0; ch < 2; ++ch)
        {
            s->in[ch] = calloc ((size_t) block, sizeof (float));
            s->out[ch] = calloc ((size_t) block, sizeof (float));
        }
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (p, i);
            /* Any port that isn't an input is treated as an output. */
            const bool input = lilv_port_is_a (p, port, inputClass);
            if (lilv_port_is_a (p, port, audioClass))
            {
                /* The first two audio inputs and outputs carry the chain; others (a side chain) hear silence. */
                float* buffer = input ? (audioIn < 2 ? s->in[audioIn] : silence) : (audioOut < 2 ? s->out[audioOut] : scratch[audioOut % 2]);
                /* Inputs and outputs are counted separately, so the first two of each land on
                   in[0..1] and out[0..1]. */
                input ? ++audioIn : ++audioOut;
                lilv_instance_connect_port (s->plugin.instance, i, buffer);
            }
            else if (lilv_port_is_a (p, port, controlClass))
            {
                /* x == x is false only for NaN, so a port without a default starts at 0. */
                s->controls[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;
                const char* symbol = lilv_node_as_string (lilv_port_get_symbol (p, port));
                /* Scans the arguments after this URI up to the chain's "--", and stops early at an
                   argument containing "://" so the next plug-in's settings aren't applied here. */
                for (int b = a + 1; b < argc && strcmp (argv[b], "--") != 0; ++b)
                {
                    const char* eq = strchr (argv[b], '=');
                    /* The symbol must match the whole text before '='. For a port "gain", "gain=3"
                       matches, but "gain2=3" and "gai=3" don't. When several settings match, the
                       last one wins. */
                    if (eq != NULL && strncmp (argv[b], symbol, (size_t) (eq - argv[b])) == 0 && strlen (symbol) == (size_t) (eq - argv[b]))
                        s->controls[i] = (float) atof (eq + 1);
                    else if (strstr (argv[b], "://") != NULL)
                        break;
                }
                /* Each control connects to its own slot, which the host doesn't change after this. */
                lilv_instance_connect_port (s->plugin.instance, i, &s->controls[i]);
            }
            else if (lilv_port_is_a (p, port, atomClass))
            {
                /* 64-byte aligned, ATOM_CAPACITY bytes, zeroed once; the headers are rewritten
                   before every run(). */
                LV2_Atom_Sequence* seq = aligned_alloc (64, ATOM_CAPACITY);
                memset (seq, 0, ATOM_CAPACITY);
                if (input)
                    s->atomIns[s->numAtomIns++] = seq;
                else
                    s->atomOuts[s->numAtomOuts++] = seq;
                lilv_instance_connect_port (s->plugin.instance, i, seq);
            }
            else
            {
                /* Ports of any other type are connected to NULL. */
                lilv_instance_connect_port (s->plugin.instance, i, NULL);
            }
        }
        free (mins);
        free (maxs);
        free (defaults);
        lilv_node_free (uri);
        /* Activated once here; the instance keeps its state through every round until it is
           deactivated at the end. */
        lilv_instance_activate (s->plugin.instance);
    }

    /* Chains are numbered 0..chain, one more than the number of separators. */
    const int numChains = chain + 1;
    for (int round = 0; round < rounds; ++round)
    {
        for (int c = 0; c < numChains; ++c)
        {
            /* Only whole blocks are run, so a tail shorter than block frames is never played.
               Example: 100000 frames in 256-frame blocks run 390 blocks, 99840 frames. */
            for (long start = 0; start + block <= frames; start += block)
            {
                /* Stages run in command-line order, so within one block a chain's stages run front
                   to back. */
                for (int k = 0; k < numStages; ++k)
                {
                    Stage* s = &stages[k];
                    if (s->chain != c)
                        continue;
                    /* Input: the file for the chain's first stage, else the previous stage's output. */
                    const Stage* previous = NULL;
                    /* Finds the nearest earlier stage of the same chain, skipping any stages of
                       other chains in between. */
                    for (int j = k - 1; j >= 0; --j)
                        if (stages[j].chain == c)
                        {
                            previous = &stages[j];
                            break;
                        }
                    /* De-interleaves the block: for frame start + i, the left sample is at 2
                       (start + i) and the right sample directly after it. */
                    for (int i = 0; i < block; ++i)
                    {
                        s->in[0][i] = previous != NULL ? previous->out[0][i] : interleaved[2 * (start + i)];
                        s->in[1][i] = previous != NULL ? previous->out[1][i] : interleaved[2 * (start + i) + 1];
                    }
                    /* Resets each atom input to an empty sequence (a body with no events), so the
                       plug-in receives no events. */
                    for (int j = 0; j < s->numAtomIns; ++j)
                    {
                        s->atomIns[j]->atom.type = sequenceType;
                        s->atomIns[j]->atom.size = sizeof (LV2_Atom_Sequence_Body);
                        s->atomIns[j]->body.unit = 0;
                        s->atomIns[j]->body.pad = 0;
                    }
                    /* Re-marks each atom output as a Chunk whose size is the whole buffer less the
                       header. This is the LV2 convention for telling a plug-in how many bytes it
                       may write. */
                    for (int j = 0; j < s->numAtomOuts; ++j)
                    {
                        s->atomOuts[j]->atom.type = chunkType;
                        s->atomOuts[j]->atom.size = ATOM_CAPACITY - sizeof (LV2_Atom);
                    }
                    /* Only run() lies between the two readings, together with any work it
                       schedules. */
                    const double before = threadSeconds();
                    lilv_instance_run (s->plugin.instance, (uint32_t) block);
                    /* Adds to this round's total, so a round's figure is the sum over all its
                       blocks. */
                    s->seconds[round] += threadSeconds() - before;
                }
            }
        }
        /* Printed once every chain has finished the round. */
        for (int k = 0; k < numStages; ++k)
            printf ("round %d chain %d %-55s %.4f s\n", round, stages[k].chain, stages[k].uri, stages[k].seconds[round]);
        fflush (stdout);
    }

    /* Seconds of audio actually run, counting whole blocks only. Example: 99840 frames at 48000 Hz
       are 2.08 s. */
    const double audioSeconds = (double) (frames / block * block) / rate;
    for (int c = 0; c < numChains; ++c)
    {
        /* Per-round sum over the chain's stages, sorted on its own, so the total's median comes
           from whole rounds rather than from adding per-stage medians. */
        double* totals = calloc ((size_t) rounds, sizeof (double));
        for (int k = 0; k < numStages; ++k)
            if (stages[k].chain == c)
            {
                double* sorted = malloc ((size_t) rounds * sizeof (double));
                memcpy (sorted, stages[k].seconds, (size_t) rounds * sizeof (double));
                qsort (sorted, (size_t) rounds, sizeof (double), compareDoubles);
                /* sorted[rounds / 2] is the middle value for an odd number of rounds and the upper
                   of the two middle values for an even number: with 4 rounds it is the third
                   smallest. */
                printf ("chain %d %-55s median %.4f s (min %.4f, max %.4f)\n", c, stages[k].uri, sorted[rounds / 2], sorted[0], sorted[rounds - 1]);
                for (int r = 0; r < rounds; ++r)
                    totals[r] += stages[k].seconds[r];
                free (sorted);
            }
        qsort (totals, (size_t) rounds, sizeof (double), compareDoubles);
        /* Realtime factor from the median total. Example: 2.08 s of audio in 0.0104 s gives 200x. */
        printf ("chain %d total median %.4f s (min %.4f, max %.4f) for %.1f s of audio: %.0fx realtime\n", c, totals[rounds / 2],
                totals[0], totals[rounds - 1], audioSeconds, audioSeconds / totals[rounds / 2]);
        free (totals);
    }
    for (int k = 0; k < numStages; ++k)
    {
        /* Each instance is deactivated before it is freed. */
        lilv_instance_deactivate (stages[k].plugin.instance);
        lilv_instance_free (stages[k].plugin.instance);
    }
    lilv_world_free (world);
    return 0;
}
