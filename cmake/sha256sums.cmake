# Writes OUTPUT in sha256sum's format: "DIGEST  NAME" for each of FILES
# (paths separated by "|").
string(REPLACE "|" ";" files "${FILES}")
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 ${file} digest)
  get_filename_component(name ${file} NAME)
  string(APPEND sums "${digest}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT} "${sums}")
