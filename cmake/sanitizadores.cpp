// Defaults of the sanitisers for the programs of a sanitised build; the
// environment's ASAN_OPTIONS and UBSAN_OPTIONS still win.

extern "C" {

// Qt and the QML engine keep their process-wide objects to the very end, so
// leak reports would only list those; a sanitiser's finding ends the test.
const char* __asan_default_options() {
  return "detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

}
