// The handlers of the transformation commands, registered together by
// register_transformation_commands() (model/transformations.cpp). Internal to the model.
#pragma once
#include "core/command.h"

int about_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int rotsense_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int align_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int skew_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int swirl_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int stretch_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
