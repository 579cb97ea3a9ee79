# CORVANE_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer;
# CORVANE_SANITIZE=thread with ThreadSanitizer. Anything else is a configure error.
if(CORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  # With the sanitizers' instrumentation GCC 12 reports -Wmaybe-uninitialized inside libstdc++
  # (std::function in <regex>, for one); the normal build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
elseif(CORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORVANE_SANITIZE must be empty, address or thread, not '${CORVANE_SANITIZE}'")
endif()
