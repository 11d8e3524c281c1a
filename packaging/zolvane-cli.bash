# bash completion for zolvane-cli

_zolvane_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local subcommands="unir dividir exportar otimizar proteger converter-jpg assinar verificar estender"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$subcommands --help --version" -- "$cur"))
        return
    fi

    local sub=${words[1]} opts ext=pdf
    case $sub in
        unir) opts="--sem-pdfa -o" ;;
        dividir) opts="--tamanho --cada --pares-impares --sem-pdfa -d" ;;
        exportar) opts="--tipo --sem-pdfa -d" ;;
        otimizar) opts="--nivel --sem-pdfa -d" ;;
        proteger) opts="--nivel -d" ;;
        converter-jpg) opts="-o" ext='@(jpg|jpeg|JPG|JPEG)' ;;
        assinar) opts="--carimbo --vertical --horizontal --lado-imagem --opacidade --tamanho
                       --imagem-carimbo --modulo-pkcs11 --nivel --politica --carimbo-tempo
                       --tempo-limite --ac-confiavel -d" ;;
        verificar) opts="--relatorio --json --ac-confiavel --online" ;;
        estender) opts="--nivel --carimbo-tempo --tempo-limite --ac-confiavel -o" ;;
        *) return ;;
    esac
    opts="$opts -q --quiet --help"

    local words_for=""
    case $prev in
        -d) _filedir -d; return ;;
        -o | --relatorio) _filedir pdf; return ;;
        --imagem-carimbo) _filedir '@(jpg|jpeg|JPG|JPEG)'; return ;;
        --modulo-pkcs11) _filedir so; return ;;
        --ac-confiavel) _filedir '@(crt|cer|pem)'; return ;;
        --tipo) words_for="pdf jpg png tiff txt" ;;
        --nivel)
            case $sub in
                assinar) words_for="B-B B-T B-LT B-LTA" ;;
                estender) words_for="B-LT B-LTA" ;;
                *) words_for="alto medio baixo" ;;
            esac ;;
        --carimbo) words_for="primeira ultima" ;;
        --vertical) words_for="topo rodape" ;;
        --horizontal) words_for="esquerda meio direita" ;;
        --lado-imagem) words_for="esquerda direita" ;;
        --tamanho) [[ $sub == assinar ]] && words_for="pequena media grande" || return ;;
        --politica) words_for="AD-RB AD-RT AD-RC AD-RA" ;;
        --cada | --opacidade | --carimbo-tempo | --tempo-limite) return ;;
    esac
    if [[ -n $words_for ]]; then
        COMPREPLY=($(compgen -W "$words_for" -- "$cur"))
        return
    fi

    local i
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && { _filedir "$ext"; return; }
    done
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts" -- "$cur"))
        return
    fi
    _filedir "$ext"
} &&
    complete -F _zolvane_cli zolvane-cli
