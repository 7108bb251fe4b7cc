#include "CTalvixClient.h"

#include "TalvixModule.h"

CTalvixClient::CTalvixClient() { _Module.Lock(); }

CTalvixClient::~CTalvixClient() { _Module.Unlock(); }
