# zsh -f zsh_completion_drive.zsh FUNCTION_DIR OUT LINE...: each LINE completed
# as TAB completes it in an interactive zsh (in a zpty); the matches of each,
# on a line of OUT ending in |.
zmodload zsh/zpty || exit 3
fndir=$1 out=$2
shift 2
: >$out
# Waits until OUT has $1 lines, ten seconds at most.
lines() {
  local tries=200
  while (( tries-- )); do
    (( $(wc -l <$out) >= $1 )) && return 0
    sleep 0.05
  done
  return 1
}
zpty z zsh -f -i || exit 3
zpty -w z "PS1='' RPROMPT=''; fpath=(${(q)fndir} \$fpath); autoload -Uz compinit; compinit -u -D"
# Each compadd's matches, appended to OUT; but those of the calls that only
# ask (-O, -A, -D), which add nothing.
zpty -w z 'compadd() { if (( ${@[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi; local -a got; builtin compadd -O got "$@"; (( $#got )) && print -rn -- "${(j: :)got} " >>'${(q)out}'; builtin compadd "$@"; }'
zpty -w z "print -r -- ready >>${(q)out}"
lines 1 || { print "zsh didn't start"; exit 1; }
: >$out
n=0
for line in "$@"; do
  zpty -w -n z "$line"$'\t'
  zpty -w -n z $'\C-u'
  zpty -w z "print -r -- '|' >>${(q)out}"
  (( ++n ))
  lines $n || { print "no completion of: $line"; exit 1; }
done
zpty -d z
