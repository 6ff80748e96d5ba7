// Null platform: no other instance ever runs, so every start is the first; the calls are
// counted for tests.
#include "platform/instance.h"

int instance_null_claims;
int instance_null_stops;

int instance_hand_over_or_claim(const char *)
{
    instance_null_claims++;
    return INSTANCE_FIRST;
}

void instance_accept_hand_overs() {}

void instance_stop()
{
    instance_null_stops++;
}
