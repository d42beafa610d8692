# The conversion as an awk program, for lists without lead bytes before
# TABs or fields past the cut (the realistic generated lists): the text up
# to the first CR, fields split at runs of TABs (a leading TAB makes an
# empty first element), the first and third. Run it in the C locale: bytes,
# not characters.
BEGIN { FS = "\t" }
{
    sub(/\r.*/, "")
    n = split($0, f, /\t+/)
    i = (f[1] == "") ? 2 : 1
    printf "\201\241%s\202\305%s\202\252\215X\220V\r\n", f[i], f[i + 2]
}
