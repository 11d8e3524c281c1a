# Sourced by the sanitizer scripts: how ASan, UBSan and LeakSanitizer report. A report ends
# the process with a status of its own (86, 87), never one the program itself uses.
# Leaks inside the system's libraries (Ghostscript, the PKCS#11 stack) are suppressed by name
# in sanitizer.supp; leaks in our code are not.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="exitcode=87:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="exitcode=86:suppressions=$root/scripts/sanitizer.supp:print_suppressions=0"
