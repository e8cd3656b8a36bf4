compLOCFÿÿÿðendf



