// core benchmarks
