# Real Video CD material made at test time (the corpus, and the disc images of
# the disc tests), in a folder that builds may share: test.sh's builds name
# one. Each kind lives in a folder named after a key of the code that makes
# it, so that a change to that code makes it afresh.
set(SPLICERY_TEST_MATERIAL_DIR ${PROJECT_BINARY_DIR}/tests/material CACHE PATH
    "Where the tests make their Video CD material; builds naming the same folder share it")
function(material_folder variable name)
  set(key)
  foreach(file IN LISTS ARGN)
    file(SHA256 ${PROJECT_SOURCE_DIR}/${file} file_key)
    string(APPEND key ${file_key})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  string(SHA256 key "${key}")
  string(SUBSTRING ${key} 0 16 key)
  set(${variable} ${SPLICERY_TEST_MATERIAL_DIR}/${name}-${key} PARENT_SCOPE)
endfunction()
material_folder(corpus_material corpus tests/corpus/make_corpus.sh tests/corpus/start_material.sh
                tests/corpus/extract_vcd_dats.cpp)
# The corpus's files; the corpus tests write their outputs beside this folder.
set(SPLICERY_CORPUS_DIR ${corpus_material}/corpus)
material_folder(SPLICERY_DISC_MATERIAL_DIR disc tests/disc/video_cd_material.cpp tests/corpus/extract_vcd_dats.cpp)
# The streams of the exact cut's grid tests, one folder per table.
material_folder(SPLICERY_SMALL_GRID_DIR small-grid tests/grid/make_grid_streams.sh tests/corpus/start_material.sh
                tests/grid/small_grid.txt)
material_folder(SPLICERY_LARGE_GRID_DIR large-grid tests/grid/make_grid_streams.sh tests/corpus/start_material.sh
                tests/grid/large_grid.txt)
