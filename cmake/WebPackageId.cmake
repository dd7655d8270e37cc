# The packed content's id in driftgate.js is a fresh random UUID on every link (the packager's,
# meant for a download cache the page does not use): it is made from the content instead, so
# that one tree builds one script.
file(READ ${DIR}/driftgate.js script)
file(SHA256 ${DIR}/driftgate.data data)
string(SUBSTRING "${data}" 0 8 a)
string(SUBSTRING "${data}" 8 4 b)
string(SUBSTRING "${data}" 12 4 c)
string(SUBSTRING "${data}" 16 4 d)
string(SUBSTRING "${data}" 20 12 e)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${a}-${b}-${c}-${d}-${e}\"" fixed "${script}")
if(NOT fixed STREQUAL script)
  file(WRITE ${DIR}/driftgate.js "${fixed}")
endif()
