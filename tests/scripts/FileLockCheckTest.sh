#!/usr/bin/env bash
# The check of blocking file-lock calls against small trees of one file each: every form that
# waits without a bound fails it and is named, the bounded forms, comments, strings, tests and
# the primitive itself pass.
# Usage: FileLockCheckTest.sh <source folder>
set -uo pipefail
check=$1/scripts/check-file-locks.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# name # file in the tree # its lines (printf %b) # expected exit (0 or 1)
cases=(
    "flock_ex#core/A.cpp#int f(int fd) { return flock(fd, LOCK_EX); }#1"
    "flock_sh_global#core/A.cpp#int f(int fd) { return ::flock(fd, LOCK_SH); }#1"
    "flock_variable#core/A.cpp#int f(int fd, int op) { return ::flock(fd, op); }#1"
    "flock_multiline#core/A.cpp#int f(int fd) { return ::flock(fd,\n    LOCK_EX); }#1"
    "setlkw#service/A.cpp#int f(int fd, struct flock* l) { return fcntl(fd, F_SETLKW, l); }#1"
    "ofd_setlkw#platform/A.h#int f(int fd, struct flock* l) { return fcntl(fd, F_OFD_SETLKW, l); }#1"
    "lockf#collector/A.cpp#int f(int fd) { return lockf(fd, F_LOCK, 0); }#1"
    "flock_nb#core/A.cpp#int f(int fd) { return flock(fd, LOCK_EX | LOCK_NB); }#0"
    "flock_un#core/A.cpp#void f(int fd) { (void)::flock(fd, LOCK_UN); }#0"
    "ofd_setlk#core/A.cpp#int f(int fd, struct flock* l) { return fcntl(fd, F_OFD_SETLK, l); }#0"
    "lockf_try#core/A.cpp#int f(int fd) { return lockf(fd, F_TLOCK, 0); }#0"
    "struct_flock#core/A.cpp#struct flock l {};#0"
    "comment#core/A.cpp#// flock(fd, LOCK_EX) and F_SETLKW\n/* lockf(fd, F_LOCK, 0) */#0"
    "string#core/A.cpp#const char* s = \"flock(fd, LOCK_EX) F_OFD_SETLKW\";#0"
    "tests#tests/core/A.cpp#int f(int fd) { return flock(fd, LOCK_EX); }#0"
    "primitive#platform/FileLock.cpp#int f(int fd) { return flock(fd, LOCK_EX); }#0"
)
for c in "${cases[@]}"; do
    IFS='#' read -r name file line expected <<<"$c"
    tree=$work/$name
    mkdir -p "$(dirname "$tree/$file")"
    printf '%b\n' "$line" >"$tree/$file"
    output=$(python3 "$check" "$tree" 2>&1)
    code=$?
    if [ "$code" != "$expected" ]; then
        echo "FAIL $name: the check exited $code, expected $expected"
        echo "$output"
        fail=1
    elif [ "$expected" = 1 ] && ! grep -q "^$file:[0-9]*: " <<<"$output"; then
        echo "FAIL $name: the call's place is not named"
        echo "$output"
        fail=1
    fi
done
[ "$fail" = 0 ] && echo "all cases as expected"
exit $fail
