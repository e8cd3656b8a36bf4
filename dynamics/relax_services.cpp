// The relaxation's table of services from above; every slot starts empty.
#include "dynamics/relax_services.h"

RelaxServices relax_services;
