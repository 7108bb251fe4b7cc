// Fuzz target: any bytes as a skin resource file, a display-text file and a
// skin description; the parsers must neither crash nor hang.
#include <cstddef>
#include <cstdint>

#include "DaxBaseShowSetting.h"
#include "SkinConfig.h"
#include "SkinResourceData.h"
#include "wxXml2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wxXml2Document doc;
    if (!doc.LoadFromBuffer(reinterpret_cast<const char*>(data), size)) return 0;
    const wxXml2Node root = doc.GetRoot();
    talvix::skin::SkinResourceData resource;
    talvix::skin::ParseSkinResource(root, resource);
    talvix::paint::SkinConfig config;
    wxArrayString errors;
    talvix::paint::ParseSkinConfig(root, config, &errors);
    DaxBaseShowSetting* texts = DaxBaseShowSetting::GetInstance();
    texts->AddFromRoot(root);
    texts->Release();
    return 0;
}
