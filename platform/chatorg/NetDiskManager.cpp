/*
 * Gives the network disk's address by asking MyWebManager on each call, storing nothing.
 */
#include "NetDiskManager.h"

#include "MyWebManager.h"

NetDiskManager* NetDiskManager::GetInstance() {
    static NetDiskManager instance;
    return &instance;
}

wxString NetDiskManager::GetNetDisk() const { return MyWebManager::GetInstance()->GetURL("netdisk"); }
