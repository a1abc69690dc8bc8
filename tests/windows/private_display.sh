# Sourced by the Windows tests that answer a real dialog: start_private_display WORK-DIR starts
# Xvfb on a free display (its number written by Xvfb to descriptor 3), exports DISPLAY and sets
# xvfb_pid; stop_private_display ends it. Needs `patience` (seconds) to be set.
start_private_display() {
    local work=$1 number= tenths
    : >"$work/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" </dev/null \
        >/dev/null 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for ((tenths = 0; tenths < patience * 10; tenths++)); do
        # A whole line: read fails on a number not yet ended by its newline.
        IFS= read -r number <"$work/display" && break
        number=
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ ! "$number" =~ ^[0-9]+$ ]]; then
        cat "$work/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
}

stop_private_display() {
    if [[ -n "${xvfb_pid:-}" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}

# answer_save_dialog CLASS PATH: waits for a visible window of the program CLASS (the dialog's
# window has its program's class; its Big5 title is no use to look for), types PATH over the
# proposed name and presses Return.
answer_save_dialog() {
    local class=$1 path=$2 window
    window=$(timeout "$patience" xdotool search --sync --onlyvisible --class "$class" |
        head -n 1) || true
    if [[ -z "$window" ]]; then
        echo "no dialog window of $class appeared" >&2
        return 1
    fi
    # Without a window manager, keys reach only the window that has the input focus; the
    # dialog gives it to the name box.
    timeout "$patience" xdotool windowfocus --sync "$window"
    timeout "$patience" xdotool key --clearmodifiers ctrl+a
    timeout "$patience" xdotool type --delay 20 "$path"
    timeout "$patience" xdotool key --clearmodifiers Return
}

# Visible windows of CLASS now, one identifier a line.
visible_windows() {
    xdotool search --onlyvisible --class "$1" 2>/dev/null || true
}
