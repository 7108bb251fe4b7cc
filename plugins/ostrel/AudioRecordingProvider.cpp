/*
 * Reads call-recording reports out of an IQ and passes each to the "audiorecording" hook, in
 * document order. ParseIQ returns null whether or not it found a report, so the hook is the only
 * way out for the data.
 */
#include "AudioRecordingProvider.h"

#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "Packet_Iq.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(AudioRecordingProvider, IQProvider);

using plugincommon::IsNamed;

Packet_Iq* AudioRecordingProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    for (wxXml2Node x = packet->GetNode().GetFirstChildElement(); x; x = x.GetNextElement()) {
        if (!IsNamed(x, "x")) continue;
        // Only the first child element decides. An `x` that starts with something else is skipped
        // and the walk goes on.
        const wxXml2Node report = x.GetFirstChildElement();
        const bool success = IsNamed(report, "success");
        if (!success && !IsNamed(report, "error")) continue;
        auto* context = new DefaultInterceptorContext;  // the hook's run releases it
        context->SetIParam(success ? 1 : 0);
        context->SetStrParam(plugincommon::TextContent(report));
        wxArrayString parties;
        parties.Add(report.GetPropVal("caller"));
        parties.Add(report.GetPropVal("called"));
        context->SetArrParam(parties);
        InterceptorHelper::execute("audiorecording", context);
    }
    return nullptr;
}
