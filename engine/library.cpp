// The shared library is assembled from the engine's internal static
// libraries; the version script decides which of their symbols are exported.
