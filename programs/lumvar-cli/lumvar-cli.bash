# bash completion for lumvar-cli                            -*- shell-script -*-
# Installed as share/bash-completion/completions/lumvar-cli; needs nothing
# beyond bash itself.

_lumvar_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="search links send sites site"
    local options="--base --keyword --json --links-only --real --pick --unique --format --maker-host --update-host
        --site-host --site --proxy --config --page-timeout --file-timeout --page-size-limit --handoff
        --handoff-magnet --handoff-http --handoff-ftp --handoff-ed2k --aria2-rpc --aria2-secret-file
        --handoff-command --transmission-rpc --transmission-user --transmission-password-file
        --qbittorrent-url --qbittorrent-user --qbittorrent-password-file -h --help --version"
    COMPREPLY=()

    # The value of the option before the cursor.
    case $prev in
        --handoff | --handoff-magnet | --handoff-http | --handoff-ftp | --handoff-ed2k)
            mapfile -t COMPREPLY < <(compgen -W "system aria2 command transmission qbittorrent" -- "$cur")
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W "list aria2 json metalink" -- "$cur")
            return
            ;;
        --config | --site | --aria2-secret-file | --transmission-password-file | --qbittorrent-password-file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --handoff-command)
            mapfile -t COMPREPLY < <(compgen -c -- "$cur")
            return
            ;;
        --base | --keyword | --pick | --maker-host | --update-host | --site-host | --proxy | --page-timeout | \
            --page-size-limit | --file-timeout | --aria2-rpc | --transmission-rpc | \
            --transmission-user | --qbittorrent-url | --qbittorrent-user)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    # A command until one is given; after it, the keyword or address is the
    # user's own.
    # `site` takes `validate` or `check`, then a file.
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
            search | links | send | sites) return ;;
            validate | check)
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return
                ;;
            site)
                mapfile -t COMPREPLY < <(compgen -W "validate check" -- "$cur")
                return
                ;;
        esac
    done
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
}

complete -F _lumvar_cli lumvar-cli
