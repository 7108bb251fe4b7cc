#pragma once
// Names of the automation server on the session bus and its interface
// description, from which both the server and its clients work.

namespace talvix::automation {

inline constexpr char kBusName[] = "org.talvix.Client";
inline constexpr char kRootPath[] = "/org/talvix/Client";
inline constexpr char kFactoryInterface[] = "org.talvix.Client.Factory";
inline constexpr char kObjectInterface[] = "org.talvix.Client.Object";
inline constexpr char kClientInterface[] = "org.talvix.Client.ITalvixClient";
inline constexpr char kEventInterface[] = "org.talvix.Client.ITalvixClientEvent";
inline constexpr char kBrowserInterface[] = "org.talvix.Client.BrowserCtrl";
/// Browser objects are named "<object>_b<n>", one level below the root.
inline constexpr char kBrowserMark[] = "_b";

/// The whole description (org.talvix.Client.xml).
extern const char kIntrospectionXml[];

}  // namespace talvix::automation
