# Sourced by the scripts that start a server and wait for its word.
#   await_line FILE PATTERN PID
# Prints the first line of FILE that matches the glob PATTERN once there is one; fails when the
# process PID ends first. It looks with the shell's own reading and waiting, as a loaded machine
# may take a while to build the market and a program started for every look would add to the load;
# ctest's own limit catches a hang.
await_line() {
    local file=$1 pattern=$2 pid=$3 line idle
    # A pipe nobody writes to: reading it with a time-out is a pause that starts no program.
    exec {idle}<> <(:)
    for (( ; ; )); do
        while IFS= read -r line; do
            [[ $line == $pattern ]] && { exec {idle}<&-; printf '%s\n' "$line"; return 0; }
        done <"$file"
        kill -0 "$pid" 2>/dev/null || { exec {idle}<&-; return 1; }
        read -rt 0.05 -u "$idle" _ || true
    done
}
