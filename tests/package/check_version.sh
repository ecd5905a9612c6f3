#!/usr/bin/env bash
# Checks of the version a build carries (cmake/version.cmake).
#
#   check_version.sh current ZIP SOURCE        ZIP is named for the version a
#                                              configure of SOURCE gives now
#   check_version.sh history VERSION_CMAKE DIR in a scratch repository in DIR:
#                                              the commit that sets the version
#                                              builds it, every other commit a
#                                              development version naming it;
#                                              no git, a shallow clone and a
#                                              changed tree say so
# CMAKE names the cmake to use.
set -uo pipefail
cmake=${CMAKE:-cmake}
failed=0
fail() { echo "FAIL: $*"; failed=1; }
unset DATEDITOR_VERSION

version_of() { "$cmake" -DSOURCE_DIR="$1" -P "$2" 2>&1; }

case $1 in
current)
  zip=$2 src=$3
  want=$(version_of "$src" "$src/cmake/version.cmake") || { echo "FAIL: $want"; exit 1; }
  [ "$(basename "$zip")" = "DatEditor-$want-win32.zip" ] ||
    fail "the zip is $(basename "$zip"), but the tree is now $want: configure again (cmake --workflow --preset release)"
  ;;
history)
  script=$2 dir=$3
  export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org \
    GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org
  rm -rf "$dir" && mkdir -p "$dir/repo/cmake" || exit 1
  cp "$script" "$dir/repo/cmake/version.cmake" || exit 1
  cd "$dir/repo" || exit 1
  g() { git "$@" >/dev/null 2>&1 || { echo "FAIL: git $*"; exit 1; }; }
  commit() { g add -A && g commit -q -m "$1"; git rev-parse HEAD | cut -c1-10; }
  # expect WHAT WANT [DIR]: the tree at DIR (the repository) builds as WANT.
  expect() {
    local got
    got=$(version_of "${3:-$dir/repo}" "$dir/repo/cmake/version.cmake")
    [ "$got" = "$2" ] || fail "$1: the version is \"$got\", expected \"$2\""
  }
  g init -q
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(DatEditor VERSION 1.2.0 LANGUAGES C CXX)\n' >CMakeLists.txt
  echo one >notes.txt
  commit "Release 1.2.0" >/dev/null
  g branch release-1.2.0
  expect "the commit that sets VERSION 1.2.0" 1.2.0
  echo two >>notes.txt
  later=$(commit "A change after the release")
  expect "a later commit" "1.3.0-dev+$later"
  echo three >>notes.txt
  expect "a later commit with a tracked file changed" "1.3.0-dev+$later.dirty"
  g checkout -q notes.txt
  echo untracked >scratch.txt
  expect "a later commit with an untracked file beside it" "1.3.0-dev+$later"
  rm scratch.txt
  g checkout -q release-1.2.0
  expect "the release commit checked out again" 1.2.0
  echo four >>notes.txt
  expect "the release commit with a tracked file changed" 1.2.0+dirty
  g checkout -q notes.txt
  g checkout -q -
  sed -i 's/VERSION 1.2.0/VERSION 1.3.0/' CMakeLists.txt
  commit "Release 1.3.0" >/dev/null
  expect "the commit that sets VERSION 1.3.0" 1.3.0
  sed -i 's/ LANGUAGES/ DESCRIPTION "the editor" LANGUAGES/' CMakeLists.txt
  reworded=$(commit "The project line changed, its version kept")
  expect "a commit that changes the version line but not the version" "1.4.0-dev+$reworded"

  # Sources without their own git: a copy unpacked inside another repository.
  mkdir -p archive/cmake && cp CMakeLists.txt archive/ && cp cmake/version.cmake archive/cmake/
  expect "a source archive" 1.4.0-dev+nogit "$dir/repo/archive"
  got=$(DATEDITOR_VERSION=1.2.0 "$cmake" -DSOURCE_DIR="$dir/repo/archive" -P cmake/version.cmake 2>&1) &&
    fail "a source archive told DATEDITOR_VERSION=1.2.0, not its version, gave \"$got\" rather than refusing it"
  got=$(DATEDITOR_VERSION="1.4.0-dev+$reworded" "$cmake" -DSOURCE_DIR="$dir/repo/archive" -P cmake/version.cmake 2>&1)
  [ "$got" = "1.4.0-dev+$reworded" ] ||
    fail "a source archive told DATEDITOR_VERSION=1.4.0-dev+$reworded: the version is \"$got\""
  rm -rf archive

  # A shallow clone's one commit seems to add the version line.
  g clone -q --depth 1 "file://$dir/repo" "$dir/shallow"
  expect "a shallow clone of a later commit" "1.4.0-dev+$reworded" "$dir/shallow"
  ;;
*)
  echo "usage: see the head of $0" >&2; exit 2
  ;;
esac
exit $failed
