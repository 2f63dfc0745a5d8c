# Sourced by the release tests.
#
#   tree_under_test SOURCE_DIR REPOSITORY [TIME]
#
# makes REPOSITORY a git repository whose one commit holds the tree under test: the files
# of SOURCE_DIR that git tracks or would track (those not ignored), as they stand, changes
# that are not committed included. The commit has the time TIME (seconds since 1970)
# where it is given, else the present. The tests clone it, as a user clones the project.
tree_under_test() {
    local source=$1 repository=$2 time=${3:-}
    mkdir -p "$repository"
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        (cd "$source" && while IFS= read -r -d '' file; do
            [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"
        done) |
        tar -C "$source" --null -T - -cf - | tar -C "$repository" -xf -
    git -C "$repository" init -q
    git -C "$repository" config user.email test@example.org
    git -C "$repository" config user.name test
    git -C "$repository" add -A
    if [ -n "$time" ]; then
        GIT_AUTHOR_DATE="@$time +0000" GIT_COMMITTER_DATE="@$time +0000" \
            git -C "$repository" commit -qm "The tree under test"
    else
        git -C "$repository" commit -qm "The tree under test"
    fi
}
