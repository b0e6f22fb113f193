# Sourced by the scripts that start servers and read what they say. Everything here uses the shell's
# own reading and waiting and starts no program, not even a subshell: a script starts its servers
# one after another, and on a loaded machine each program or subshell started costs more than the
# look it is for. ctest's own limit catches a hang.

# A pipe nobody writes to: reading it with a time-out is a pause that starts no program.
exec {await_idle}<> <(:)

#   await_line FILE PATTERN PID
# Sets `awaited` to the first line of FILE that matches the glob PATTERN once there is one; fails
# when the process PID ends first.
await_line() {
    local file=$1 pattern=$2 pid=$3 line
    for (( ; ; )); do
        while IFS= read -r line; do
            [[ $line == $pattern ]] && { awaited=$line; return 0; }
        done <"$file"
        kill -0 "$pid" 2>/dev/null || return 1
        read -rt 0.05 -u "$await_idle" _ || true
    done
}

#   read_file NAME FILE
# Sets the variable NAME to the whole text of FILE, its last newline taken off.
read_file() {
    IFS= read -rd '' "$1" <"$2" || true
    printf -v "$1" '%s' "${!1%$'\n'}"
}

#   line_starting NAME PREFIX TEXT
# Sets the variable NAME to the first line of TEXT that starts with PREFIX; fails when none does.
line_starting() {
    local line
    while IFS= read -r line; do
        [[ $line == "$2"* ]] && { printf -v "$1" '%s' "$line"; return 0; }
    done <<<"$3"
    return 1
}
