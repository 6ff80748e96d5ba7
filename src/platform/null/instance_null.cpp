// Null platform: single instance without sockets, for tests and window-less tools. Every
// start is the first unless a test sets another answer; calls are recorded.
#include "platform/instance.h"
#include "platform/null/instance_null.h"
#include <cstdio>

char instance_null_last_text[1024];
int instance_null_result = INSTANCE_FIRST;
int instance_null_hand_overs = 0;
int instance_null_serving = 0;
int instance_null_accepting = 0;
int instance_null_early_result = -1;

void instance_null_reset()
{
    instance_null_last_text[0] = 0;
    instance_null_result = INSTANCE_FIRST;
    instance_null_hand_overs = instance_null_serving = instance_null_accepting = 0;
    instance_null_early_result = -1;
}

int instance_hand_over_or_claim(const char *text)
{
    snprintf(instance_null_last_text, sizeof instance_null_last_text, "%s", text);
    instance_null_hand_overs++;
    return instance_null_result;
}

void instance_serve()
{
    instance_null_serving = 1;
}

void instance_accept_hand_overs()
{
    instance_null_accepting = 1;
}

void instance_stop()
{
    instance_null_serving = instance_null_accepting = 0;
}

void instance_hand_over_result(int opened)
{
    instance_null_early_result = opened;
}
