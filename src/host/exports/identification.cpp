// Placeholder until the export table lands.
extern "C" int Zelt32_Placeholder() { return 0; }
