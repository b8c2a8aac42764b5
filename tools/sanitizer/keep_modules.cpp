// Linked into every program of a sanitizer build (-DSB_SANITIZE=ON) and nothing else: shared
// libraries opened at run time are never unloaded. The GL stack opens its driver with dlopen and
// closes it when the context goes; a leak made inside the driver is then reported with the address
// of an unloaded module, which no suppression can name. Kept loaded, its frames name the driver,
// and tools/lsan.supp can suppress exactly the driver's own allocations.
extern "C" int dlclose(void*) { return 0; }
