# Sourced by the test scripts that start servers and programs: stop_for_good PID... asks each process
# to stop, and kills any still running after five seconds (a JACK server on a loaded machine has been
# seen to ignore the request), then reaps them.
stop_for_good()
{
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do
        alive=""
        for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=yes; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    for pid in "$@"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
