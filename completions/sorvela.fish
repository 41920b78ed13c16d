# fish completion for sorvela. One conversion, the switches and two names:
# the input, then the output. The conversion and the switches may stand
# anywhere before the output name and are offered until one of each is on
# the line; the input is offered by the extensions of what the conversion
# reads, the output as any name, and folders always. After the output name
# the program reads nothing more.

set -g __sorvela_conversions -cue2raw -cue2mpg -cue2dat -raw2mpg -raw2dat -dat2mpg -cif2mpg -mpg2mpg -mpg2dat

# What the words before the cursor hold, as the program reads them: "conversion
# WORD", "switch -track|-r|-w|-fix|-items|-nobumper" or "name" a line.
function __sorvela_read_words
    for word in (commandline -opc)[2..-1]
        set -l lower (string lower -- $word)
        if contains -- $lower $__sorvela_conversions
            echo conversion $lower
        else if string match -q -- '-track*' $lower
            echo switch -track
        else if contains -- $lower -fix -items -nobumper
            echo switch $lower
        else if string match -q -- '-r*' $lower
            echo switch -r
        else if string match -q -- '-w*' $lower
            echo switch -w
        else
            echo name
        end
    end
end

function __sorvela_name_count
    count (__sorvela_read_words | string match name)
end

function __sorvela_conversion
    __sorvela_read_words | string replace -rf '^conversion ' '' | tail -n 1
end

# Whether OPTION may be offered: to a word that begins with a dash, before
# the output name, once.
function __sorvela_offers --argument-names option
    string match -q -- '-*' (commandline -ct); or return 1
    test (__sorvela_name_count) -lt 2; or return 1
    if contains -- $option $__sorvela_conversions
        test -z "$(__sorvela_conversion)"
    else
        not __sorvela_read_words | string match -q -- "switch $option"
    end
end

# The names beginning with the word being typed: folders, and for the input
# the files whose extension (in any case) the conversion reads.
function __sorvela_names
    set -l names (__sorvela_name_count)
    test $names -lt 2; or return
    set -l extensions cue nrg ccd mds cdi toc chd raw bin dat cif mpg mpeg
    switch (__sorvela_conversion)
        case '-cue2*'
            set extensions cue nrg ccd mds cdi toc chd
        case '-raw2*'
            set extensions raw bin
        case -dat2mpg
            set extensions dat
        case -cif2mpg
            set extensions cif
        case '-mpg2*'
            set extensions mpg mpeg
    end
    set -l pattern '\.('(string join '|' $extensions)')$'
    for path in (commandline -ct)*
        if test -d $path
            echo $path/
        else if test $names -eq 1; or string match -qir -- $pattern $path
            echo $path
        end
    end
end

complete -c sorvela -f -a '(__sorvela_names)'
for conversion in $__sorvela_conversions
    complete -c sorvela -f -n "__sorvela_offers $conversion" -a $conversion -d (string replace -r -- '-(\w+)2(\w+)' '$1 to $2' $conversion)
end
complete -c sorvela -f -n '__sorvela_offers -fix' -a -fix -d 'fix broken MPEG blocks'
complete -c sorvela -f -n '__sorvela_offers -nobumper' -a -nobumper -d 'skip a CD-i sequence bumper'
complete -c sorvela -f -n '__sorvela_offers -items' -a -items -d 'also write the segment play items'
complete -c sorvela -f -n '__sorvela_offers -track' -a -track -d '-track## converts row ## only'
complete -c sorvela -f -n '__sorvela_offers -r' -a -r -d '-r#### reads ####-byte sectors'
complete -c sorvela -f -n '__sorvela_offers -w' -a -w -d '-w#### writes ####-byte sectors'
