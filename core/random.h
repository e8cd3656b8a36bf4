// The Park-Miller minimal standard generator (multiplier 16807, modulus 2^31-1, Schrage's method).
#pragma once

double rand_uniform();                 // one draw: seed / 2147483647
int next_random_int();
int rand_integer(int lo, int hi);      // (hi - lo) u + lo, truncated toward zero
double random_between(double a, double b);
double random_gaussian();
double random_normal(double mean, double sd);
void sRand(int n);
void set_sRand(int trace);
void set_seed_raw(int s);
int current_seed();
