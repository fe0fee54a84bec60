# A project header is named by its folder, "hid/HidCtrl.h", and each folder is a layer. Each
# layer's headers are reached through a folder of the build tree that holds that layer alone (a
# link to its source folder), given to the targets of the layer: a target sees its own layer and
# the layers of the targets it links, so that a layer's include of a header from a layer it must
# not use names no file and fails to compile.
function (kpx_layer_header_folder layer result)
    set (folder ${CMAKE_BINARY_DIR}/layers/${layer})

    if (NOT IS_SYMLINK ${folder}/${layer})
        file (MAKE_DIRECTORY ${folder})
        file (CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${folder}/${layer} SYMBOLIC)
    endif()

    set (${result} ${folder} PARENT_SCOPE)
endfunction()

# The headers of layer for target and for every target that links it.
function (kpx_layer_headers target layer)
    kpx_layer_header_folder (${layer} folder)
    target_include_directories (${target} PUBLIC ${folder})
endfunction()

# The headers of each layer named, for every target of the calling folder and those below it: for
# the tools and the tests, whose programs are many.
function (kpx_layer_headers_here)
    foreach (layer ${ARGN})
        kpx_layer_header_folder (${layer} folder)
        set_property (DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY INCLUDE_DIRECTORIES ${folder})
    endforeach()
endfunction()
