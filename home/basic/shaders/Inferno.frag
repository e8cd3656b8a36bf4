// Inferno: flames of noise that burn up to Extent, between two fire colours.
#version 120
uniform sampler3D sampler3d;
uniform float Extent;
uniform vec3 FireColor1;
uniform vec3 FireColor2;
uniform float Offset;
varying vec3 MCposition;
varying float LightIntensity;

void main() {
    vec4 n = texture3D(sampler3d, MCposition + vec3(0.0, 0.0, Offset));
    float sum = n.r + n.g + n.b + n.a;
    float flame = smoothstep(0.0, Extent, sum);
    gl_FragColor = vec4(mix(FireColor2, FireColor1, flame) * LightIntensity, 1.0);
}
