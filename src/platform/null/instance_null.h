// What the null platform's single instance recorded: the texts it was asked to hand over
// and how often serving was started, accepted and stopped. Tests set the answer.
#pragma once

extern char instance_null_last_text[1024];
extern int instance_null_result;        // what instance_hand_over_or_claim returns
extern int instance_null_hand_overs;    // instance_hand_over_or_claim calls
extern int instance_null_serving;       // 1 between instance_serve and instance_stop
extern int instance_null_accepting;
extern int instance_null_early_result;   // what instance_hand_over_result said last, -1 none     // 1 between instance_accept_hand_overs and instance_stop

void instance_null_reset();
