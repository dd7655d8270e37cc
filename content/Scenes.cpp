// scene registry
