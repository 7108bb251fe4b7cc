#include "DaxQuitConfirm.h"

#include <string>

#include "Journal.h"

namespace {
int s_choice = 2;
}  // namespace

int DaxQuitConfirm::AskQuitChoice() {
    // Seam: the remembered choice or the close-confirmation dialog.
    talvix::JournalNote("DaxQuitConfirm::AskQuitChoice " + std::to_string(s_choice));
    return s_choice;
}

void DaxQuitConfirm::SetStandInChoice(int choice) {
    s_choice = choice;
}
