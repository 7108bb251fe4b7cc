// talvix-sendto FILE...: what the file managers' "Send to Talvix" runs.
#include "SendToCommand.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return talvix::shellverb::RunSendTo(std::vector<std::string>(argv + 1, argv + argc));
}
