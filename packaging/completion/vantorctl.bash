# Bash completion for vantorctl.                            -*- shell-script -*-
#
# Installed as "vantorctl" in bash-completion's folder, which loads it the
# first time vantorctl is completed; it also works sourced on its own. It
# needs nothing from bash-completion.
#
# The names that come from the keyboard's tables or from the data folder are
# asked of vantorctl itself: `vantorctl names keys|effects|actions|macros|
# profiles` prints one name per line, with the --data-dir and --sysroot given
# earlier on the line passed along. Names may hold spaces: they are completed
# escaped (Numpad\ Enter), or as they are inside an opened quote ("Numpad Enter").

# The line up to the cursor. COMP_POINT counts bytes.
_vantorctl_before_cursor() {
  local LC_ALL=C
  _vantorctl_line=${COMP_LINE:0:COMP_POINT}
}

# Splits $1 into words as the shell reads them, quotes and backslashes taken
# away, into _vantorctl_words (the last one is the word being completed,
# maybe empty). For that last word: _vantorctl_quote is the quote left open
# ("" if none), and _vantorctl_from the number of its characters that
# readline keeps (those before the open quote or the last unquoted character
# of COMP_WORDBREAKS, such as ':' and '=').
_vantorctl_split() {
  local line=$1 word="" quote="" c
  local -i i n=${#1} from=0 started=0
  _vantorctl_words=()
  for ((i = 0; i < n; i++)); do
    c=${line:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=""; else word+=$c; fi
    elif [[ $quote == '"' ]]; then
      if [[ $c == '"' ]]; then
        quote=""
      elif [[ $c == "\\" && ${line:i+1:1} == [\$\`\"\\] ]]; then
        word+=${line:i+1:1}
        i+=1
      else
        word+=$c
      fi
    elif [[ $c == "\\" ]]; then
      i+=1
      word+=${line:i:1}
      started=1
    elif [[ $c == [[:space:]] ]]; then
      if ((started)); then _vantorctl_words+=("$word"); fi
      word="" started=0 from=0
    elif [[ $c == [\'\"] ]]; then
      quote=$c started=1 from=${#word}
    else
      word+=$c
      started=1
      if [[ $COMP_WORDBREAKS == *"$c"* ]]; then from=${#word}; fi
    fi
  done
  _vantorctl_words+=("$word")
  _vantorctl_quote=$quote
  _vantorctl_from=$from
}

# COMPREPLY: those of the words after $1 that begin with $1 (the word being
# completed), once each, less what readline keeps of it, escaped unless a
# quote is open.
_vantorctl_reply() {
  local cur=$1 word escaped
  local -A seen=()
  shift
  COMPREPLY=()
  for word in "$@"; do
    [[ $word == "$cur"* && -z ${seen[x$word]-} ]] || continue
    seen[x$word]=1
    word=${word:_vantorctl_from}
    if [[ -n $_vantorctl_quote ]]; then
      COMPREPLY+=("$word")
    else
      printf -v escaped '%q' "$word"
      COMPREPLY+=("$escaped")
    fi
  done
  # key:, macro:, combo: are followed by a name, not a space.
  if [[ ${COMPREPLY[*]} == *: || ${COMPREPLY[*]} == *:\ * ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}

# COMPREPLY: the files (-f) or folders (-d) whose names begin with $2;
# readline quotes them.
_vantorctl_files() {
  local kind=$1 cur=$2 i
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$kind" -- "$cur")
  for i in "${!COMPREPLY[@]}"; do
    COMPREPLY[i]=${COMPREPLY[i]:_vantorctl_from}
  done
}

# _vantorctl_names: what `vantorctl names $1` prints, one element a line.
_vantorctl_ask() {
  _vantorctl_names=()
  mapfile -t _vantorctl_names < <("$_vantorctl_program" "${_vantorctl_pass[@]}" names "$1" 2>/dev/null)
}

_vantorctl() {
  _vantorctl_before_cursor
  _vantorctl_split "$_vantorctl_line"
  local -a words=("${_vantorctl_words[@]}") args=()
  local cur=${words[-1]} option="" word
  local -i i
  _vantorctl_program=${words[0]}
  [[ $_vantorctl_program == \~/* ]] && _vantorctl_program=$HOME/${_vantorctl_program:2}
  _vantorctl_pass=()

  # The words before the one being completed: the options that take a value,
  # the --data-dir and --sysroot to pass along, and the rest (the command,
  # its subcommand and their arguments) in args.
  for ((i = 1; i < ${#words[@]} - 1; i++)); do
    word=${words[i]}
    if [[ -n $option ]]; then
      [[ $option == --data-dir || $option == --sysroot ]] && _vantorctl_pass+=("$option" "$word")
      option=""
      continue
    fi
    case $word in
      --data-dir=* | --sysroot=*) _vantorctl_pass+=("$word") ;;
      --sysroot | --trace | --data-dir | --effect | --speed | --brightness | --colour | --color | \
        --direction) option=$word ;;
      -*) ;;
      *) args+=("$word") ;;
    esac
  done
  # --option=value: the value is completed after the '='.
  if [[ -z $option && $cur == --*=* ]]; then
    option=${cur%%=*}
    cur=${cur#*=}
    _vantorctl_from=$((_vantorctl_from > ${#option} ? _vantorctl_from - ${#option} - 1 : 0))
  fi

  case $option in
    --sysroot | --data-dir) _vantorctl_files -d "$cur"; return 0 ;;
    --trace) _vantorctl_files -f "$cur"; return 0 ;;
    --effect) _vantorctl_ask effects; _vantorctl_reply "$cur" "${_vantorctl_names[@]}"; return 0 ;;
    ?*) COMPREPLY=(); return 0 ;;  # a number
  esac

  local command=${args[0]-} sub=${args[1]-}
  local -i count=${#args[@]}
  if [[ $cur == -* ]]; then
    local -a options=(--sysroot --trace --data-dir --no-send --help --version)
    case $command/$sub in
      dump/*) options+=(--json) ;;
      apply/*) options+=(--force) ;;
      set/lighting) options+=(--effect --speed --brightness --colour --direction) ;;
    esac
    _vantorctl_reply "$cur" "${options[@]}"
    return 0
  fi

  local -a reply=()
  case $command in
    "")
      reply=(list dump apply set backup reset key macro profile export import) ;;
    apply | backup | export | import)
      ((count == 1)) && { _vantorctl_files -f "$cur"; return 0; } ;;
    set)
      if ((count == 1)); then
        reply=(lighting game-mode win-lock response-time report-rate)
      elif ((count == 2)) && [[ $sub == game-mode || $sub == win-lock ]]; then
        reply=(on off)
      fi ;;
    key)
      if ((count == 1)); then
        reply=(list show set)
      elif ((count == 2)) && [[ $sub == show || $sub == set ]]; then
        _vantorctl_ask keys
        reply=("${_vantorctl_names[@]}")
      elif ((count == 3)) && [[ $sub == set ]]; then
        _vantorctl_actions "$cur"
        return 0
      fi ;;
    macro)
      if ((count == 1)); then
        reply=(list show new rename delete export import)
      elif ((count == 2)) && [[ $sub == show || $sub == rename || $sub == delete || $sub == export ]]; then
        _vantorctl_ask macros
        reply=("${_vantorctl_names[@]}")
      elif [[ ($count == 2 && $sub == import) || ($count == 3 && $sub == export) ]]; then
        _vantorctl_files -f "$cur"
        return 0
      fi ;;
    profile)
      if ((count == 1)); then
        reply=(list new copy save load rename delete)
      elif ((count == 2)) && [[ $sub != list && $sub != new ]]; then
        _vantorctl_ask profiles
        reply=("${_vantorctl_names[@]}")
      fi ;;
  esac
  _vantorctl_reply "$cur" "${reply[@]}"
}

# What a key is set to: key:KEY, macro:MACRO, combo:KEY+KEY..., or one of the
# words `vantorctl names actions` prints (disable among them).
_vantorctl_actions() {
  local cur=$1 prefix name
  local -a reply=()
  case $cur in
    key:* | combo:*)
      prefix=${cur%%:*}:
      if [[ $prefix == combo: ]]; then
        [[ $cur == *+* ]] && prefix=${cur%+*}+
        compopt -o nospace 2>/dev/null  # room for +KEY
      fi
      _vantorctl_ask keys ;;
    macro:*)
      prefix=macro:
      _vantorctl_ask macros ;;
    *)
      _vantorctl_ask actions
      reply=(key: macro: combo: disable "${_vantorctl_names[@]}")
      _vantorctl_names=() ;;
  esac
  for name in "${_vantorctl_names[@]}"; do reply+=("$prefix$name"); done
  _vantorctl_reply "$cur" "${reply[@]}"
}

complete -F _vantorctl vantorctl
