// Linked into every unit test in place of the shipped answer: a Windows program's name is looked
// up on PATH before its stand-in, so that a test reaches the recorded script it put there
// (test_support::PathScript). The real program never links this file.
#include "platform/linux/windows_stand_ins.hpp"

bool platform::path_before_stand_ins() {
    return true;
}
