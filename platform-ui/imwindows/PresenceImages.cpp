/*
 * Draws one 12 by 12 dot per presence into a new image list, which the caller receives as a raw
 * pointer.
 */
#include "PresenceImages.h"

#include <wx/dcmemory.h>

wxImageList* MakePresenceImages() {
    auto* list = new wxImageList(12, 12, true, 3);
    for (const wxColour& colour : {wxColour(40, 170, 60), wxColour(230, 170, 20), wxColour(160, 160, 160)}) {
        wxBitmap bitmap(12, 12);
        {
            // The scope ends the DC, releasing the bitmap before it is added.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetBrush(wxBrush(colour));
            dc.SetPen(wxPen(colour.ChangeLightness(70)));
            dc.DrawCircle(6, 6, 5);
        }
        list->Add(bitmap, *wxWHITE);
    }
    return list;
}
