#!/bin/sh
# Runs a command with SOURCE_DATE_EPOCH set to the time of the last commit
# of the source it makes something of, unless the caller set one already:
#   sh cmake/source-date.sh SOURCE COMMAND [ARGS...]
# The help compiler writes that time into the help file, where it would
# otherwise write the build's time; a checkout without git history falls
# back to the file's own time.
source=$1
shift
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$(dirname "$source")" log -1 --format=%ct -- "$(basename "$source")" 2>/dev/null)
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(stat -c %Y "$source")
    export SOURCE_DATE_EPOCH
fi
exec "$@"
