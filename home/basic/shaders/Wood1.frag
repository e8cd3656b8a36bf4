// Wood without noise: the distance from the axis in grains of 1/GrainSizeRecip, the dark colour
// spread into lighter rings.
#version 120
uniform float GrainSizeRecip;
uniform vec3 DarkColor;
uniform vec3 spread;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    float r = length(MCposition.xy) * GrainSizeRecip;
    float ring = fract(r + 0.1 * sin(MCposition.z * 3.0));
    vec3 color = DarkColor + spread * (1.0 - ring) * 2.0;
    gl_FragColor = vec4(clamp(color, 0.0, 1.0) * LightIntensity, 1.0);
}
