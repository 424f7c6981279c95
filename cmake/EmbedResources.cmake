# Script mode: writes OUTPUT, a C++ source holding the files of ENTRIES
# ("TYPE|ID|path" items) as byte arrays and entering them at load time.
set(arrays "")
set(table "")
set(index 0)
foreach(entry ${ENTRIES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 type)
  list(GET parts 1 id)
  list(GET parts 2 path)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char resource${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${type}\", ${id}, resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated from the library's resource files; do not edit.
#include <iterator>

#include \"platform/os/ModuleResources.h\"

namespace {
${arrays}
const module_resources::Resource resourceTable[] = {
${table}};

struct Registrar {
    Registrar() { module_resources::RegisterModule(\"${MODULE}\", &resourceTable[0], std::size(resourceTable), &resourceTable); }
    ~Registrar() { module_resources::UnregisterModule(&resourceTable); }
} registrar;
}  // namespace
")
