# One warning list for every target. CORVANE_WERROR (CI) turns the warnings into errors.
function(corvane_apply_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual -Wdouble-promotion
    $<$<CONFIG:Debug>:-D_GLIBCXX_ASSERTIONS>)
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
