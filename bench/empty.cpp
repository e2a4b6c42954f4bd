// The floor of a small conversion's start: a C++ program that does nothing,
// linked with the C++ library only (as every C++ program is), so that what
// a process costs to start and end is measured on this machine alongside
// pfsconv (tools/bench.sh).
int main() { return 0; }
