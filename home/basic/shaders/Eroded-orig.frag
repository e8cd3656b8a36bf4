// Eroded: the surface is eaten away where the noise falls below a threshold (the sum of the noise
// texture's four octaves lies near 0.47; below 0.43, about a third of the surface, is eaten away).
#version 120
uniform sampler3D sampler3d;
uniform vec3 Offset;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec4 n = texture3D(sampler3d, MCposition + Offset);
    float sum = n.r + n.g + n.b + n.a;
    if (sum < 0.43) discard;
    gl_FragColor = vec4(vec3(0.9, 0.75, 0.5) * (0.5 + sum) * LightIntensity, 1.0);
}
