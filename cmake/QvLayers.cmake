# Layer rules of the source tree, enforced at configure time.
#
# A logic library (qv_logic_library) is plain C++ (or, with GUI, Qt Core/Gui for
# pictures): it must never reach Qt Widgets or Qt Multimedia, directly or through
# another library. The window and audio layers bind the logic to those. The check
# runs once every folder is read (qv_check_layers at the end of the top file), so a
# logic library that links Widgets stops the build with an error instead of relying
# on a convention.
function(qv_logic_library name)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  if(ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY QV_GUI_LOGIC_LIBS ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY QV_LOGIC_LIBS ${name})
  endif()
endfunction()

# Collects every library reachable from target through its link interface.
function(_qv_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(TARGET ${t})
      get_target_property(alias ${t} ALIASED_TARGET)
      if(alias)
        list(APPEND todo ${alias})
      endif()
      get_target_property(type ${t} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND props LINK_LIBRARIES)
      endif()
      foreach(p ${props})
        get_target_property(libs ${t} ${p})
        if(libs)
          foreach(l ${libs})
            # Unwrap $<LINK_ONLY:x> and similar simple generator expressions.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            if(NOT l MATCHES "^\\$<")
              list(APPEND todo ${l})
            endif()
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(qv_check_layers)
  get_property(plain GLOBAL PROPERTY QV_LOGIC_LIBS)
  get_property(gui GLOBAL PROPERTY QV_GUI_LOGIC_LIBS)
  set(widget_libs Qt6::Widgets Qt::Widgets Qt6::Multimedia Qt::Multimedia
      Qt6::MultimediaWidgets Qt6::OpenGLWidgets)
  set(qt_libs ${widget_libs} Qt6::Gui Qt::Gui Qt6::Core Qt::Core)
  foreach(lib ${plain})
    _qv_link_closure(${lib} closure)
    foreach(bad ${qt_libs})
      if(bad IN_LIST closure)
        message(FATAL_ERROR "${lib} is a plain logic library but links ${bad}")
      endif()
    endforeach()
  endforeach()
  foreach(lib ${gui})
    _qv_link_closure(${lib} closure)
    foreach(bad ${widget_libs})
      if(bad IN_LIST closure)
        message(FATAL_ERROR "${lib} must not link ${bad} (Qt Core/Gui only)")
      endif()
    endforeach()
  endforeach()
endfunction()

# Collects the targets defined in dir and below it.
function(_qv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _qv_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Appends each file (relative to the calling CMakeLists.txt) with suffix to a global
# property.
function(_qv_note_files property suffix)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY ${property} "${abs}${suffix}")
  endforeach()
endfunction()

# Header-only files (ports, tables, constants) of a folder that several libraries share
# belong to the library named here; one in a folder of a single library belongs to it
# without being named. The files may be named before the library exists (or in a
# configuration that does not make it: the files are then not checked).
function(qv_library_headers lib)
  _qv_note_files(QV_NAMED_HEADERS "|${lib}" ${ARGN})
endfunction()

# The headers of lib that files outside lib's top folder under src/ may include; the
# rest of its headers are its inside. Without this every header of a library is open.
function(qv_public_headers lib)
  _qv_note_files(QV_PUBLIC_HEADERS "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QV_PUBLIC_LIBS ${lib})
endfunction()

# A stated exception to qv_public_headers: file (relative to the project) includes these
# headers (as its #include names them) of another library's inside, for the reason given
# in a comment beside the call.
function(qv_include_exception file)
  foreach(h ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QV_INCLUDE_EXCEPTIONS "${file}|${h}")
  endforeach()
endfunction()

# The project files a target lists (C++ sources and headers under src/), each with the
# header beside a source file, which belongs to the same target.
function(_qv_files_of target out)
  set(files "")
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    set(sources "")
  endif()
  foreach(s ${sources})
    if(NOT IS_ABSOLUTE ${s})
      set(s ${dir}/${s})
    endif()
    if(EXISTS ${s} AND s MATCHES "\\.(cpp|h)$" AND s MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      list(APPEND files ${s})
      string(REGEX REPLACE "\\.cpp$" ".h" h ${s})
      if(EXISTS ${h})
        list(APPEND files ${h})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Which headers a file may include, by library rather than by folder: every project
# file belongs to the libraries (and programs) whose sources list it, the header beside
# a source file included, and a header-only file to the library of its folder (or the
# one qv_library_headers names). A file may include a header of its own library or of
# a library its library links, directly or through others, so a header cannot reach up
# past the link graph that the checks above hold down (the widget layer including a
# window's logic, the picture parsers including the picture library, the player's
# start-up including the launcher's). A library's inside (qv_public_headers) is open
# only to its own top folder and to the stated exceptions (qv_include_exception).
function(qv_check_includes)
  set(src ${PROJECT_SOURCE_DIR}/src)
  _qv_targets_below(${PROJECT_SOURCE_DIR} all)
  set(targets "")
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      list(APPEND targets ${t})
    endif()
  endforeach()
  # Owners of the listed files, and the targets with files in each folder.
  set(owned "")
  foreach(t ${targets})
    _qv_files_of(${t} files)
    set(files_${t} ${files})
    foreach(f ${files})
      list(APPEND owners_${f} ${t})
      list(APPEND owned ${f})
      get_filename_component(d ${f} DIRECTORY)
      list(APPEND folder_${d} ${t})
    endforeach()
  endforeach()
  # Header-only files: named, or the one library of their folder.
  get_property(named GLOBAL PROPERTY QV_NAMED_HEADERS)
  foreach(n ${named})
    string(REPLACE "|" ";" pair "${n}")
    list(GET pair 0 f)
    list(GET pair 1 lib)
    set(named_${f} ${lib})
  endforeach()
  file(GLOB_RECURSE headers ${src}/*.h)
  foreach(h ${headers})
    string(REGEX REPLACE "\\.h$" ".cpp" beside ${h})
    if(h IN_LIST owned OR EXISTS ${beside})
      continue()  # listed, or beside a source this configuration does not build
    endif()
    get_filename_component(d ${h} DIRECTORY)
    if(DEFINED named_${h})
      set(lib ${named_${h}})
      if(NOT TARGET ${lib})
        continue()
      endif()
    elseif(DEFINED folder_${d})
      set(candidates ${folder_${d}})
      list(REMOVE_DUPLICATES candidates)
      list(LENGTH candidates n)
      if(n GREATER 1)
        file(RELATIVE_PATH rh ${PROJECT_SOURCE_DIR} ${h})
        message(FATAL_ERROR "${rh} belongs to no library: its folder has several "
                            "(${candidates}); name its library with qv_library_headers")
      endif()
      set(lib ${candidates})
    else()
      continue()  # a folder this configuration does not build
    endif()
    set(owners_${h} ${lib})
    list(APPEND files_${lib} ${h})
  endforeach()

  get_property(public GLOBAL PROPERTY QV_PUBLIC_HEADERS)
  get_property(guarded GLOBAL PROPERTY QV_PUBLIC_LIBS)
  get_property(exceptions GLOBAL PROPERTY QV_INCLUDE_EXCEPTIONS)
  set(used_exceptions "")
  foreach(t ${targets})
    if(NOT files_${t})
      continue()
    endif()
    _qv_link_closure(${t} allowed)
    foreach(f ${files_${t}})
      file(RELATIVE_PATH rf ${PROJECT_SOURCE_DIR} ${f})
      string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" own_top "${rf}")
      file(STRINGS ${f} lines REGEX "^#include \"[a-z_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
        set(target_file ${src}/${inc})
        if(NOT DEFINED owners_${target_file})
          continue()  # not a project file, or one this configuration does not build
        endif()
        set(reached "")
        foreach(o ${owners_${target_file}})
          if(o IN_LIST allowed)
            set(reached ${o})
            break()
          endif()
        endforeach()
        if(NOT reached)
          message(FATAL_ERROR "${rf} (${t}) includes \"${inc}\" of "
                              "${owners_${target_file}}, which ${t} does not link")
        endif()
        if(reached STREQUAL t OR NOT reached IN_LIST guarded OR target_file IN_LIST public)
          continue()
        endif()
        string(REGEX REPLACE "^([^/]+)/.*" "\\1" inc_top "${inc}")
        if(inc_top STREQUAL own_top)
          continue()
        endif()
        if("${rf}|${inc}" IN_LIST exceptions)
          list(APPEND used_exceptions "${rf}|${inc}")
          continue()
        endif()
        message(FATAL_ERROR "${rf} (${t}) includes \"${inc}\", inside ${reached}: use its "
                            "public headers, or state an exception (qv_include_exception)")
      endforeach()
    endforeach()
  endforeach()
  # An exception nothing needs any more is removed rather than kept as a stale permission
  # (checked where its file is built in this configuration).
  foreach(e ${exceptions})
    string(REGEX REPLACE "\\|.*" "" file "${e}")
    if(DEFINED owners_${PROJECT_SOURCE_DIR}/${file} AND NOT e IN_LIST used_exceptions)
      string(REPLACE "|" " includes " text "${e}")
      message(FATAL_ERROR "stated exception not needed: ${text}")
    endif()
  endforeach()
endfunction()
