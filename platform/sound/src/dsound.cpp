// The sound layer on OpenAL Soft.
