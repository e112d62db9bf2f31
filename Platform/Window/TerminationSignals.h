#pragma once

// Points SIGINT, SIGTERM and SIGHUP at one handler: being told to end and the terminal closing alike.
// SIGHUP is left alone when it is ignored, as under nohup (the ignoring is inherited across exec and
// says the process is meant to outlive its terminal).
void InstallTerminationSignalHandler(void (*handler)(int), int flags);
