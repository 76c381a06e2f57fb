// The window tests load Mesa, which unloads its driver before the leak check runs, so the driver's own
// leaks have no names to suppress them by. AddressSanitizer reads these defaults at start-up; its other
// checks stay on. (A second variable in the tests' ENVIRONMENT property is lost: gtest discovery splits
// the property list at its semicolons.)

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
