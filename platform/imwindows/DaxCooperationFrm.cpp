/*
 * Keeps at most one cooperation frame through GetInstance, made on first use; the destructor
 * clears the pointer, so a later call makes a new frame.
 */
#include "DaxCooperationFrm.h"

namespace {
DaxCooperationFrm* instance = nullptr;
}  // namespace

DaxCooperationFrm* DaxCooperationFrm::GetInstance() {
    if (!instance) instance = new DaxCooperationFrm;
    return instance;
}

DaxCooperationFrm::DaxCooperationFrm()
    : wxFrame(nullptr, wxID_ANY, _("Cooperation"), wxDefaultPosition, wxSize(300, 600),
              wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxFRAME_NO_TASKBAR) {}

DaxCooperationFrm::~DaxCooperationFrm() {
    if (instance == this) instance = nullptr;
}
