// Which COM ports existed when the tool started.
#pragma once

extern int g_bPortAvail[10];
extern int g_bPortsProbed;

int ProbePort(int n);
void ProbeAllPorts();
