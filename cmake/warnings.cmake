# One warning list for every target. CORVANE_WERROR (CI) turns the warnings into errors.
function(corvane_apply_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual -Wdouble-promotion
    $<$<CONFIG:Debug>:-D_GLIBCXX_ASSERTIONS>
    # GCC 12 reports -Wrestrict and -Wstringop-overflow inside libstdc++'s own std::string code at
    # -O3 (GCC bug 105329 and relatives); they are false positives about the library, not ours.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow>)
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
